// Hit testing: projectiles and mines against the tanks, once per frame.
#pragma once

void testhits();
