#include <form1.h>

// Placeholder until the picker lands.
void TForm1::ComboBox1Click(QObject *) {}

void TForm1::Image1MouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
