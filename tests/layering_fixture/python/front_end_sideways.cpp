#include "tools/cli/segment_options.h"
