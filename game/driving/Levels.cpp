/*
 * Maps weather names to table slots by an explicit switch, because the two orders differ: foggy2
 * is 3 in the enum but 5 in the table.
 */
#include "game/driving/Levels.h"

namespace game {

int weatherTableIndex(lvlWeather w) {
    switch (w) {
        case lvlWeather::sunny1:
            return 0;
        case lvlWeather::sunny2:
            return 1;
        case lvlWeather::foggy1:
            return 2;
        case lvlWeather::cloudy1:
            return 3;
        case lvlWeather::sunset1:
            return 4;
        case lvlWeather::foggy2:
            return 5;
        case lvlWeather::sunny3:
            return 6;
    }
    return 0;
}

}  // namespace game
