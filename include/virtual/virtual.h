// The graphics and input library, whole.
#pragma once

#include "virtual/font.h"
#include "virtual/graphics.h"
#include "virtual/input.h"
#include "virtual/palette.h"
