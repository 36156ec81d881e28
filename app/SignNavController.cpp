#include "SignNavController.h"
