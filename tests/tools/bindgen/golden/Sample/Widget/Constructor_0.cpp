// Both parameters appear without default values, and the body stays empty.
VOODOO void Sample::Widget::Constructor(int Size, float Scale) {
}
