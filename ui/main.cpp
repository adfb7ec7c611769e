#include <cstdio>

int main()
{
    std::puts("Линотвор: the window is not built yet.");
    return 0;
}
