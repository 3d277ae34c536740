#include "SpriteFixture.h"
