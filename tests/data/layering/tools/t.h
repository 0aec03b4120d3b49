// Not layered: tools sit above everything.
#include "sdk/qor_global.h"
