/*
 * Builds the services in the constructor, makes the outputs on request and releases everything in
 * close, which the destructor runs as well.
 */
#include "HostSession.hpp"

#include "EventHandler.hpp"
#include "OSystem.hpp"
#include "PropertiesSet.hpp"
#include "Settings.hpp"

HostSession::HostSession(OSystem* host)
  : myHost(host)
{
  // Each of these registers itself with the host object as it is made.
  mySettings.reset(myHost->makeSettings());
  myHost->create();
  myEventHandler.reset(new EventHandler(*myHost));
  myPropertiesSet.reset(new PropertiesSet(myHost.get()));
  myHost->attach(myPropertiesSet.get());
}

HostSession::~HostSession()
{
  close();
}

bool HostSession::openOutputs(bool sound)
{
  if(!myHost->createFrameBuffer())
    return false;
  if(sound)
    myHost->createSound();
  return true;
}

void HostSession::close()
{
  // Resetting an already empty unique_ptr does nothing, so a second close is harmless.
  myHost.reset();
  myPropertiesSet.reset();
  myEventHandler.reset();
  mySettings.reset();
}
