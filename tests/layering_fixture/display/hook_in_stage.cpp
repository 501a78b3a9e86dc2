#include "model/shell.h"
