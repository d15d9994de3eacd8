/*
 * Turns a std::exception thrown by the state's reload into text behind a translated prefix that
 * says the save went through, so callers get a string, empty on success.
 */
#include "screens/common/after_write.h"

#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_i18n.h"
#include "state/app_state.h"

namespace after_write {

QString reload(AppState &state)
{
    try {
        state.reload();
        return {};
    } catch (const std::exception &error) {
        return savedBut(ZeltoServiceMessages::forPerson(error));
    }
}

QString savedBut(const QString &failureForPerson)
{
    return ZeltoI18n::translate(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:")) + QLatin1Char(' ')
        + failureForPerson;
}

} // namespace after_write
