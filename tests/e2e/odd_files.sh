# Puts a non-regular file of one kind in place of every data file and of kvor.cfg, in the
# game directory it runs in. usage: odd_files.sh pipe|socket|device
set -eu
kind=$1
for f in system.fnt logo.pal menu.pal kvor.pal kvor.cfg gfx/logomenu.gfx gfx/tausta.gfx \
         gfx/objektit.gfx gfx/tankki.gfx gfx/tykki.gfx gfx/asetuks.gfx gfx/asettank.gfx; do
  rm -f "$f"
  case $kind in
    pipe) mkfifo "$f" ;;
    socket) perl -MSocket -e 'socket(my $s, PF_UNIX, SOCK_STREAM, 0) or die "$!\n"; bind($s, pack_sockaddr_un($ARGV[0])) or die "$!\n"' "$f" ;;
    device) ln -s /dev/zero "$f" ;;
  esac
done
