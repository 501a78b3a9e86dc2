#include "operations/pipeline.h"
