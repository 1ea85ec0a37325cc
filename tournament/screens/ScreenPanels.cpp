#include "tournament/screens/ScreenPanels.h"
