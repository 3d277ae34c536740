// Ignores both sizes and returns a value-initialized bool, which is false.
VOODOO bool Sample::Widget::Func_Resize(int Width, int Height) {
    return bool();
}
