#include <form1.h>

// Placeholder until direction and scale land.
void TForm1::RadioGroup1Click(QObject *) {}

void TForm1::RadioGroup2Click(QObject *) {}
