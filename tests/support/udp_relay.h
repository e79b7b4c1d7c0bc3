// A UDP relay on the loopback for tests and benchmarks: between game processes and
// their host, every datagram delayed, jittered and maybe dropped. Not part of the game.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <queue>
#include <thread>
#include <vector>

namespace test {

// The relay between the joiners and the host: every datagram delayed, jittered and
// maybe dropped, from a fixed seed.
class Relay {
 public:
  Relay(int listen_port, int host_port, int delay_ms, int jitter_ms, int loss_percent)
      : delay_(delay_ms), jitter_(jitter_ms), loss_(loss_percent) {
    // The socket is bound and the host address set before the thread starts, because loop() uses
    // both from its first pass.
    listen_ = bound_socket(listen_port);
    host_ = address(host_port);
    thread_ = std::thread([this] { loop(); });
  }
  ~Relay() {
    // The flag goes up before the join, and poll's 1 ms timeout lets loop() notice it soon. The
    // sockets are closed only after the join, as the thread still uses them; datagrams left in the
    // queue are never sent.
    stop_ = true;
    thread_.join();
    ::close(listen_);
    for (auto& [key, fd] : upstream_) ::close(fd);
  }
  bool ok() const { return ok_; }  // both sockets bound
  long long dropped() const { return dropped_; }
  long long passed() const { return passed_; }

 private:
  struct Datagram {
    std::chrono::steady_clock::time_point due;
    int from_fd;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
    // Reversed on purpose: priority_queue keeps its largest element on top, so the earliest due
    // time must compare as largest.
    bool operator<(const Datagram& o) const { return due > o.due; }
  };

  static sockaddr_in address(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  // Port 0 lets the system pick a free port, as loop() wants for its upstream sockets.
  int bound_socket(int port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = address(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ok_ = false;
    return fd;
  }
  uint32_t next() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) & 0x7FFF;
  }
  void schedule(int from_fd, const sockaddr_in& to, const uint8_t* data, size_t n) {
    if (int(next() % 100) < loss_) {
      dropped_ += 1;
      return;
    }
    // With delay 20 and jitter 5, next() % 11 gives 0 to 10, so ms runs from 15 to 25. Datagrams
    // sent close together can therefore overtake each other.
    int ms = delay_ + (jitter_ > 0 ? int(next() % uint32_t(2 * jitter_ + 1)) - jitter_ : 0);
    queue_.push(Datagram{std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), from_fd, to, {data, data + n}});
  }
  void loop() {
    uint8_t buf[2048];
    while (!stop_) {
      // Both vectors share one index: entry 0 is the listening socket with an unused client, and
      // the rest pair an upstream socket with its client.
      std::vector<pollfd> fds = {{listen_, POLLIN, 0}};
      std::vector<sockaddr_in> clients = {{}};
      for (auto& [key, fd] : upstream_) {
        fds.push_back({fd, POLLIN, 0});
        clients.push_back(client_of_[fd]);
      }
      ::poll(fds.data(), fds.size(), 1);
      for (size_t i = 0; i < fds.size(); ++i) {
        if ((fds[i].revents & POLLIN) == 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(fds[i].fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) continue;
        if (i == 0) {
          uint64_t key = (uint64_t(from.sin_addr.s_addr) << 16) | from.sin_port;
          // A socket per client gives the host a distinct source port for each, and tells loop()
          // whose reply has arrived.
          if (!upstream_.count(key)) {
            int fd = bound_socket(0);
            upstream_[key] = fd;
            client_of_[fd] = from;
          }
          schedule(upstream_[key], host_, buf, size_t(n));
        } else {
          // Replies leave through listen_, so the client sees them come from the port it sent to.
          schedule(listen_, clients[i], buf, size_t(n));
        }
      }
      while (!queue_.empty() && queue_.top().due <= std::chrono::steady_clock::now()) {
        const Datagram& d = queue_.top();
        sendto(d.from_fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
        passed_ += 1;
        // Popped last, since d refers to the queue's top element.
        queue_.pop();
      }
    }
  }

  int delay_, jitter_, loss_;
  int listen_;
  sockaddr_in host_;
  std::map<uint64_t, int> upstream_;
  std::map<int, sockaddr_in> client_of_;
  std::priority_queue<Datagram> queue_;
  uint32_t state_ = 777;
  std::atomic<bool> stop_{false};
  // Atomic because the owner's thread reads the counters while loop() updates them.
  std::atomic<long long> dropped_{0}, passed_{0};
  bool ok_ = true;
  std::thread thread_;
};

}  // namespace test
