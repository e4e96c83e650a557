// The stand-in of the tensor library that a release of whisper.cpp links as a library of its
// own: installed beside the whisper stand-in, it must be found there when that is opened.
extern "C" int ggml_standin_ready(void)
{
    return 1;
}
