// Upward: the ad layer sits below the game.
#include "ads/qor_ad_manager.h"
#include "ui/load.h"
#include <ui/angled.h>
