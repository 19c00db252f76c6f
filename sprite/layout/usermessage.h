#pragma once

// The one exception whose text is meant for the user as it stands: the window's default display
// shows what() (UTF-8) in its error box, the command line prints it. Thrown where a command
// refuses outside input (a list, a folder of sheets) in the words of the program.

#include <QString>

#include <stdexcept>

class EUserMessage : public std::runtime_error
{
public:
    explicit EUserMessage(const QString &Message) : std::runtime_error(Message.toStdString()) {}
};
