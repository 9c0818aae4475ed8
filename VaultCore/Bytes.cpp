#include "VaultCore/Bytes.h"
