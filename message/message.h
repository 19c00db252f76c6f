#pragma once

// A message for the user as a value: the rule that refused (or the notice given), as an enum of
// the library that found it, with what it names. The command line's English and the window's
// Polish are made from the value, each by one switch over the library's enum (the English in the
// library beside the enum, the Polish in app/polish_<library>.cpp), so -Wswitch names every rule
// that lacks a text. Never compare or translate a message's sentence.

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <utility>

namespace message {

template <typename RuleT>
struct Message
{
    using Rule = RuleT;

    Rule What{};
    // The file or folder it concerns, as the user gave it (empty for none).
    QString File;
    // The line in File, from 1 (0 for none).
    qint64 Line = 0;
    // The rule's own arguments, in the order its texts name them.
    QStringList Args;
    // The system's reason (an errno value), 0 for none.
    int Errno = 0;
};

// Returns the system's reason for Errno in English, as strerror gives it in the C locale.
QString systemReason(int Errno);

// The exception that carries a message: what() is its English text, for the command line; the
// window shows the Polish text of the value it carries (app/polish.h).
class EMessageBase : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

template <typename RuleT>
class EMessage : public EMessageBase
{
public:
    EMessage(Message<RuleT> Carried, const QString &English)
        : EMessageBase(English.toStdString()), Value(std::move(Carried))
    {
    }
    Message<RuleT> Value;
};

} // namespace message
