#pragma once
// The booking chat: the shop's assistant answering a page's conversation over the shop's days as
// the page shows them.

#include "assistant/assistant.h"
#include "failure.h"
#include "shopdays.h"

namespace vorna::bookingapi {

// The assistant's answer to `turns` (oldest first) on the page `slug` at `now`. Each day the
// assistant looks at is read once; NotFound for a page that is missing or switched off. Raises
// cloud::StoreError when the store fails.
Outcome<assistant::Answer> chatAnswer(ShopDays &shops, const QString &slug, const QList<assistant::Turn> &turns,
                                      Instant now);

} // namespace vorna::bookingapi
