// Compiled only by the layer check, with one floor's settings: the header named belongs
// to a floor above it, so it must not be found.
#include VELK_HIGHER_HEADER
