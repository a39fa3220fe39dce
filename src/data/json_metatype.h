// Lets store signals carry a JSON record through queued connections.
#pragma once

#include <QMetaType>

#include "core/json.h"

Q_DECLARE_METATYPE(orvane::json)
