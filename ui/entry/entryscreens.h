#pragma once
// The routes of the entry screens: "/", "/ingresar/", "/registro/", "/app/",
// "/app/nuevo-negocio/" and "/404/".

namespace vorna {

class ScreenRegistry;

void registerEntryScreens(ScreenRegistry &registry);

} // namespace vorna
