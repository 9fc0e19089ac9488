#pragma once
// The cloud's field values as QtTest data columns, declared once for the tests that share an
// executable.

#include "store/cloud/firestore.h"

#include <QMetaType>

Q_DECLARE_METATYPE(vorna::cloud::Value)
