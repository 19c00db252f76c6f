// A shared library that is neither giflib nor libimagequant: under one of their sonames it
// stands for an installation whose library lacks the functions the exporter calls.
extern "C" int taliworNotAGifLibrary();
extern "C" int taliworNotAGifLibrary()
{
    return 0;
}
