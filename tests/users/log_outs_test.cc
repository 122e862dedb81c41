#include "users/log_outs.h"
