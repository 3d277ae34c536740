// A library that calls the first library without naming it among its needed libraries.
extern "C" int ShareConstructions();

extern "C" int ShareStrangerConstructions()
{
    return ShareConstructions();
}
