// Quillmark_Share_Extension: the program starts and exits cleanly until its subsystem is built.
int main()
{
    return 0;
}
