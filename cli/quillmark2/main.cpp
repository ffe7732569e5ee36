// quillmark2: the command-line launcher. Until the command-line framework is
// built it only starts and exits cleanly.
int main()
{
    return 0;
}
