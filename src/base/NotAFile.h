#pragma once

#include <QString>

namespace core {

// What a mode says stands at a name, as the texts below name it ("файл", "папка", "канал (FIFO)",
// "сокет", "устройство"); empty for anything else.
QString whatStandsText(unsigned mode);

// "На месте файла "name" стоит канал (FIFO), файл не записан.": why a file was not written at a
// name held by something that is neither a plain file nor a link (its mode says what), which is
// never opened for writing nor replaced.
QString notAFileText(const QString& name, unsigned mode);

} // namespace core
