// The game's own services behind the play loop.
#include "play/play_services.h"

// Until every device of the game is in place the game plays with the inert
// services (no sound, no drawing); they are replaced one by one.
PlayServices playServices = InertPlayServices();
