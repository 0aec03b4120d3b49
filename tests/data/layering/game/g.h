// game/ and ui/ call each other; both sit on the whole ad layer.
#include "sdk/qor_global.h"
#include "ui/u.h"
