// A member without a return value gets an empty body.
VOODOO void Sample::Func_Reset() {
}
