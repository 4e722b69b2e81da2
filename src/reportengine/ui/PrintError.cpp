/*
 * Builds the print exception, keeping the message both as a QString and as the runtime_error text.
 */
#include "reportengine/ui/PrintError.h"

namespace Render {

PrintError::PrintError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{ }

} // namespace Render
