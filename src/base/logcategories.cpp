/*
 * Defines each category with its dotted name and QtWarningMsg as the lowest level on by default;
 * the dotted names are what QT_LOGGING_RULES matches.
 */
#include "base/logcategories.h"

namespace qiantai {

// Each macro defines its own function returning its category, so the order here does not matter.
Q_LOGGING_CATEGORY(lcStartup, "qiantai.startup", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRecording, "qiantai.recording", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPrinting, "qiantai.printing", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDrawer, "qiantai.devices.drawer", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDisplay, "qiantai.devices.display", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCardCharges, "qiantai.cards", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFrontEnd, "qiantai.devices.frontend", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTerminal, "qiantai.devices.terminal", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHostStore, "qiantai.host.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCardServer, "qiantai.cardd", QtWarningMsg)

} // namespace qiantai
