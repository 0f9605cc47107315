#include "ToolkitMessages.h"

namespace app {

namespace {

// The handler before ours: a message handler is a plain function, so what it hands on to can live
// only here. Set and cleared by the one ToolkitMessages of the program.
QtMessageHandler g_previous = nullptr;

void filtered(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (ToolkitMessages::isDropped(message))
        return;
    if (g_previous != nullptr)
        g_previous(type, context, message);
}

} // namespace

ToolkitMessages::ToolkitMessages()
{
    g_previous = qInstallMessageHandler(&filtered);
}

ToolkitMessages::~ToolkitMessages()
{
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

bool ToolkitMessages::isDropped(const QString& message)
{
    return message == QStringView(kSizeHintsWarning) || message.startsWith(QStringView(kRuntimeFolderWarning));
}

} // namespace app
