#pragma once
// The Cloud Firestore client, spoken over the public REST API (v1) through an HttpTransport; the
// same code talks to Google in production and to the local emulator. One include for all of it:
// the value model (values.h), errors (storeerror.h), the calls (calls.h) and optimistic
// transactions (transactions.h).

#include "store/cloud/calls.h"
#include "store/cloud/storeerror.h"
#include "store/cloud/transactions.h"
#include "store/cloud/values.h"
