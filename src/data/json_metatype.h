// What a store signal that carries a JSON record through a queued
// connection needs: the record type, complete.  Qt 6 takes a signal's
// argument types from the meta-object compiler's output, so a queued JSON
// argument, a QVariant or a signal spy needs no declaration here.  One would
// cost every file that includes this header the instantiation of Qt's type
// interface for JSON (its comparisons and stream operators), about a tenth
// of an interface file's compile time; only the meta-object files and the
// few places that really make one pay for it now.
#pragma once

#include "core/json.h"
