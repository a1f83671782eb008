// The Ogg Vorbis decoder (Debian's libstb-dev ships it as one header holding its code): compiled
// here once, for the desktop and the browser alike.
#include <stb/stb_vorbis.h>
