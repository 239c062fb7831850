#include "GalleryTypes.h"
