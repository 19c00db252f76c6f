#pragma once

// The folders of an output prefix that do not exist yet, made for one run and removed again
// unless the run keeps them, by SIGINT and SIGTERM too (fileio::registerMadeFolder).

#include <QString>
#include <QStringList>

class MadeFolders
{
public:
    MadeFolders() = default;
    // Removes every folder made that is still empty, deepest first, unless keep() was called.
    ~MadeFolders();
    MadeFolders(const MadeFolders &) = delete;
    MadeFolders &operator=(const MadeFolders &) = delete;

    // Makes the missing folders of Folder, outermost first. Returns an empty text when Folder
    // exists afterwards, or the problem in English ("cannot make the folder X: reason"); what
    // was made before the problem is removed when the object goes.
    QString make(const QString &Folder);

    // The run succeeded: the folders made stay.
    void keep();

private:
    QStringList Made; // outermost first
    QList<void *> Registered; // their handles for the signal cleanup
};
