// bench/ sits above the layers but below tests/: what it shares with the tests is in testkit/.
#include "bench/support/alloc_counter.h"
#include "game/g.h"
#include "testkit/gl_display.h"
#include "tests/support/gl_display.h"
#include "../tests/support/temp_dir.h"
