#include "CTessanoApp.h"

int main(int argc, char** argv)
{
    CTessanoApp app(argc, argv);
    return app.run();
}
