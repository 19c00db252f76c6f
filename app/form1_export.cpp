// PENDING: replaced by the exporter's handlers once the exporter is merged.
#include "form1.h"
#include <stdexcept>
void TForm1::MenuExportCharacterClick(QObject *) { throw std::runtime_error("pending"); }
void TForm1::MenuExportListClick(QObject *) { throw std::runtime_error("pending"); }
void TForm1::MenuExportGifClick(QObject *) { throw std::runtime_error("pending"); }
