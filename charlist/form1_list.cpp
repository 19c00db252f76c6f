#include <form1.h>

// Placeholder until the character list lands.
void TForm1::Button1Click(QObject *) {}

void TForm1::Button2Click(QObject *) {}

void TForm1::ComboBox2Click(QObject *) {}

void TForm1::Button3Click(QObject *) {}
