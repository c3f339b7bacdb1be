#pragma once

class Object;

// Gives a freshly created object whose name still equals its id ("signal_3")
// the translated default name of its kind followed by the id's suffix
// ("Signal 3"); leaves it alone when the name was changed or no
// "default_name:" text exists for the id's prefix.
void trySetLocaleName(Object& object);
