// PLACEHOLDER until the real assistant is merged over this folder: it only greets the customer
// and asks for the service, offering the shop's first services as quick replies.
#include "assistant.h"

namespace vorna::assistant {

Answer answer(const Shop &shop, const QList<Turn> &, const DayLoader &)
{
    QStringList names;
    for (const ServiceItem &service : shop.services.mid(0, 5))
        names.append(service.name);
    QString text = QStringLiteral("¡Hola! ¿Qué servicio quieres apartar?");
    if (!names.isEmpty())
        text += QStringLiteral("\nOPCIONES: ") + names.join(QStringLiteral(" | "));
    return {text, std::nullopt};
}

} // namespace vorna::assistant
