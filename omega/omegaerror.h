#pragma once

#include <QString>

#include <stdexcept>

// A failure of the 2D layer after which the program cannot go on (no back buffer, no texture).
// The application shows Caption and Message in an error box and ends; the layer itself never
// raises a dialog.
class EOmegaFatal : public std::runtime_error
{
public:
    EOmegaFatal(QString caption, const QString &message)
        : std::runtime_error(message.toStdString()), Caption(std::move(caption)), Message(message)
    {
    }

    QString Caption;
    QString Message;
};
