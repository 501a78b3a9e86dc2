#include "model/segmenter.h"
