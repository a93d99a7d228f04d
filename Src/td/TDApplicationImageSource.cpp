/*
 * Creates each picture by handing its name and container to the application's CreateImage, and
 * returns that call's result unchanged.
 */
#include "Src/td/TDApplicationImageSource.h"

#include "Framework/App/GameApplication.h"

std::unique_ptr<render::Image> TDApplicationImageSource::createImage(const std::wstring& name,
                                                                     file::ImageContainer* folder) {
  return mApplication->CreateImage(name, folder);
}
