#include "charlist/listerrors.h"

#include "sprite/layout/composition.h"

using namespace Qt::StringLiterals;

EConvertError::EConvertError(const QString &Text)
    : std::runtime_error(u"'%1' is not a valid integer value"_s.arg(Text).toStdString())
{
}

EFCreateError::EFCreateError(const QString &FileName)
    : std::runtime_error(u"Cannot create file %1"_s.arg(FileName).toStdString())
{
}

EWriteError::EWriteError() : std::runtime_error("Stream write error") {}

EInsertLineError::EInsertLineError() : std::runtime_error("Unable to insert a line") {}

int StrToInt(const QString &Text)
{
    if (const std::optional<int> Value = sprite::layout::lineInteger(Text))
        return *Value;
    throw EConvertError(Text);
}
